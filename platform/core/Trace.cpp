/*
 * Writes each event as one JSON line, stamped with the frame and time last set; does nothing while
 * no file is open.
 */
#include "platform/core/Trace.h"

namespace vr {

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path) {
    close();
    out = std::fopen(path.c_str(), "w");
    return out != nullptr;
}

void Trace::close() {
    if (out) std::fclose(out);
    out = nullptr;
}

void Trace::event(const char* kind, const nlohmann::json& fields) {
    if (!out) return;
    nlohmann::ordered_json line;
    line["f"] = currentFrame;
    line["t"] = currentTime;
    line["ev"] = kind;
    // Copied after the stamps, so a field called f, t or ev would replace its stamp.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
}

}  // namespace vr
