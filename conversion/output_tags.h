#pragma once
// What an output's tags are to be and whether they are written after its encoder: the list's
// five fields as the encoders get them, the source's other tags, and the chapters moved with
// the speed. Pure functions over records; any thread.

#include <optional>

#include "audio/pause_map.h"
#include "audio/tag_writer.h"
#include "conversion/encoder_command_line.h"
#include "core/conversion_options.h"
#include "core/tag_extras.h"

namespace vt::conversion {

struct OutputTagPlan {
  audio::TagContainer Container = audio::TagContainer::Wav;
  core::TTags Tags;        // as the output carries them: -1 / empty = left out
  core::TagExtras Extras;  // the source's, chapter times those of the output
  // Written with TagLib after the encoder; false when the encoder carried everything already,
  // so that an output of a source without further tags stays exactly the encoder's.
  bool WriteAfterEncoder = false;
};

// speedFactor: how many times faster the output plays (audio::SpeedFactor); pauses: the pauses
// shortened before the stretch, whose cut time moves the chapters first (none when null).
[[nodiscard]] OutputTagPlan PlanOutputTags(const core::ConversionOptions& options, bool builtInEncoder,
                                           const EncoderCommandInput& input, const core::TagExtras& source,
                                           double speedFactor, const audio::PauseMap* pauses = nullptr);

}  // namespace vt::conversion
