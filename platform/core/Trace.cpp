/*
 * Writes trace lines to a file and keeps the first reason that writing failed. open() starts a
 * fresh record, event() appends one line stamped with the frame and time last set, and a failed
 * write goes through fail(), which closes the file so that later events return at once.
 */
#include "platform/core/Trace.h"

#include <cerrno>
#include <cstring>

namespace vr {

namespace {
std::string writeError(int error) {
    return error != 0 ? std::strerror(error) : "write failed";
}
}  // namespace

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path) {
    close();
    failed.clear();
    out = std::fopen(path.c_str(), "w");
    if (!out) failed = writeError(errno);
    return out != nullptr;
}

bool Trace::flush() {
    if (out && std::fflush(out) != 0) fail(errno);
    return failed.empty();
}

void Trace::close() {
    if (!out) return;
    // The last buffered lines are written here, so a full disk may only show now.
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(out);
    out = nullptr;
    if (!written && failed.empty()) failed = writeError(error);
}

void Trace::fail(int error) {
    if (failed.empty()) failed = writeError(error);
    std::fclose(out);
    out = nullptr;
}

void Trace::event(const char* kind, const nlohmann::json& fields) {
    if (!out) return;
    nlohmann::ordered_json line;
    line["f"] = currentFrame;
    line["t"] = currentTime;
    line["ev"] = kind;
    // A field named f, t or ev replaces the stamp's value in its place.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (std::fputs(text.c_str(), out) == EOF || std::fputc('\n', out) == EOF) fail(errno);
}

}  // namespace vr
