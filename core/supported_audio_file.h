#pragma once
// The extension test that decides which files a folder scan collects.

#include <QString>

namespace vt::core {

// True when the name's extension (from its last ".", any letter case) is one the program
// decodes: .mp3 .ogg .aac .mp4 .m4a .m4b .wav always, .wma only while wmaSupported.
[[nodiscard]] bool IsSupportedAudioFile(const QString& fileName, bool wmaSupported);

}  // namespace vt::core
