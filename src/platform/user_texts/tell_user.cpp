/*
 * Sends the program's error reports to the handlers the window registers. Each handler lives in a
 * function-local static and can be replaced at any time; when it is empty, the text goes to
 * standard error. HandleApplicationException rethrows the exception currently being handled so it
 * can sort it by type.
 */
#include "platform/user_texts/tell_user.h"

#include "platform/user_texts/user_texts.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace {

ErrorBoxHandler& BoxHandler() {
    static ErrorBoxHandler handler;
    return handler;
}

ApplicationExceptionHandler& ExceptionHandler() {
    static ApplicationExceptionHandler handler;
    return handler;
}

void ShowApplicationError(const std::exception& error) {
    if (ExceptionHandler()) {
        ExceptionHandler()(error);
    } else {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

} // namespace

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    BoxHandler() = std::move(handler);
}

void ShowErrorBox(const std::string& text) {
    if (BoxHandler()) {
        BoxHandler()(text);
    } else {
        std::cerr << user_text::ErrorBoxCaption << ": " << text << '\n';
    }
}

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) {
    ExceptionHandler() = std::move(handler);
}

void HandleApplicationException() {
    try {
        // Rethrowing needs an exception in flight: called outside a catch block, throw; ends the
        // program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        ShowApplicationError(error);
    } catch (...) {
        // An exception not derived from std::exception has no message to show, so it is passed on
        // as a runtime_error carrying the fixed UnknownError text.
        ShowApplicationError(std::runtime_error(user_text::UnknownError));
    }
}

std::string ErrorDisplayText(std::string message) {
    // Compared as unsigned bytes, so that a message ending in a non-ASCII letter gets one too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}
