#pragma once
// The career checkpoint's stored form: JSON text with slot numbers and ids as decimal keys, as
// the profile record keeps it under "career". Decoding takes what has the right type and
// drops the rest (a key that is not a decimal number, a value of another type, a malformed
// list entry); the room checks the ranges of what is left when it restores it.

#include <string>
#include <string_view>

#include "sim/career.h"

namespace net {

// The checkpoint in a text; the empty checkpoint when the text is not a JSON object.
sim::CareerCheckpoint decode_checkpoint(std::string_view text);

// The checkpoint as compact JSON text.
std::string encode_checkpoint(const sim::CareerCheckpoint& saved);
// The same text into out (cleared first), whose memory is kept from call to call.
void encode_checkpoint_into(std::string& out, const sim::CareerCheckpoint& saved);
// The same text through a JSON document, which the direct writer is held against.
std::string checkpoint_document(const sim::CareerCheckpoint& saved);

}  // namespace net
