#include "conversion/output_tags.h"

#include "audio/stretch_parameters.h"

namespace vt::conversion {

OutputTagPlan PlanOutputTags(const core::ConversionOptions& options, bool builtInEncoder,
                             const EncoderCommandInput& input, const core::TagExtras& source, double speedFactor,
                             const audio::PauseMap* pauses) {
  using core::OutputFormatKind;
  using audio::TagContainer;
  OutputTagPlan plan;
  plan.Tags = OutputTags(input);
  plan.Extras = source;
  const auto outputMs = [&](std::int64_t sourceMs) {
    return audio::StretchedMs(pauses ? pauses->ShortenedMs(sourceMs) : sourceMs, speedFactor);
  };
  for (core::TagChapter& chapter : plan.Extras.Chapters) {
    chapter.StartMs = outputMs(chapter.StartMs);
    chapter.EndMs = std::max(chapter.StartMs, outputMs(chapter.EndMs));
  }
  // The built-in MP4 muxer writes the chapters itself; TagLib writes none into MP4.
  core::TagExtras beyondEncoder = plan.Extras;
  bool encoderTagged = true;  // the encoder wrote the five fields as the output is to have them
  switch (options.OutputFormat) {
    case OutputFormatKind::MP3: plan.Container = TagContainer::Mp3; break;
    case OutputFormatKind::OGG:
      plan.Container = TagContainer::OggVorbis;
      // oggenc's comment loses its double quotes on the way; TagLib gives them back.
      encoderTagged = !plan.Tags.Comment.contains(u'"');
      break;
    case OutputFormatKind::AAC:
    case OutputFormatKind::M4B:
      plan.Container = TagContainer::Mp4;
      if (builtInEncoder) beyondEncoder.Chapters.clear();
      break;
    case OutputFormatKind::FLAC: plan.Container = TagContainer::Flac; break;
    case OutputFormatKind::OPUS: plan.Container = TagContainer::OggOpus; break;
    case OutputFormatKind::WAV:
      plan.Container = TagContainer::Wav;
      encoderTagged = plan.Tags == core::TTags{};
      break;
  }
  plan.WriteAfterEncoder = !encoderTagged || !beyondEncoder.IsEmpty();
  return plan;
}

}  // namespace vt::conversion
