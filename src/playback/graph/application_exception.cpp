/*
 * Keeps one process-wide handler in a function-local static. From inside a catch block it rethrows
 * the current exception and routes it to that handler, or to stderr when none is set; non-std
 * values are wrapped as "Unknown error".
 */
#include "playback/graph/application_exception.h"

#include <cstdio>
#include <stdexcept>

namespace {

ApplicationExceptionHandler& Handler() {
    static ApplicationExceptionHandler handler;
    return handler;
}

} // namespace

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) {
    Handler() = std::move(handler);
}

void HandleApplicationException() {
    try {
        // Rethrowing needs an exception in flight; outside a handler, throw; calls std::terminate.
        throw;
    } catch (const std::exception& error) {
        if (Handler()) {
            Handler()(error);
        } else {
            std::fprintf(stderr, "%s\n", error.what());
        }
    } catch (...) {
        const std::runtime_error unknown("Unknown error");
        if (Handler()) {
            Handler()(unknown);
        } else {
            std::fprintf(stderr, "%s\n", unknown.what());
        }
    }
}
