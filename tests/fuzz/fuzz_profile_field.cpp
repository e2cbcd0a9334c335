// Any bytes as the value of one key of a good record, so that every repair is reached.

#include "fuzz_profile_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using profile_fuzz::json;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    json record = profile_fuzz::good();
    const char* key = profile_fuzz::KEYS[data[0] % (sizeof profile_fuzz::KEYS / sizeof *profile_fuzz::KEYS)];
    json value = json::parse(bytes.substr(1), nullptr, false);
    if (value.is_discarded()) value = std::string(bytes.substr(1));
    record[key] = std::move(value);
    profile_fuzz::check(record.dump(-1, ' ', false, json::error_handler_t::replace));
    return 0;
}
