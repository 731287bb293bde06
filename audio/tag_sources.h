#pragma once
// StreamType and TagSources, the input of the tag import, belong to the decoding stream.

#include "audio/decoding_stream.h"
