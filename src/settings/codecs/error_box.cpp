/*
 * One process-wide handler, held in a function-local static, decides where error texts go; while
 * it is unset they are printed to standard error.
 */
#include "settings/codecs/error_box.h"

#include <iostream>
#include <utility>

namespace {

ErrorBoxHandler& Handler() {
    static ErrorBoxHandler handler;
    return handler;
}

} // namespace

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    Handler() = std::move(handler);
}

void ShowErrorBox(const std::string& text) {
    if (Handler()) {
        Handler()(text);
    } else {
        std::cerr << "Error: " << text << '\n';
    }
}
