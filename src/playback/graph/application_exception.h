#pragma once

// The program's standard handling of an error that an event handler raised and did not catch
// (a graph notification, a timer tick): the handler shows it and the program carries on. The main
// window installs the handler that shows the message box; until then the text goes to stderr.

#include <exception>
#include <functional>

using ApplicationExceptionHandler = std::function<void(const std::exception& error)>;

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);

// Passes the exception being handled to the handler; call it from inside a catch block.
void HandleApplicationException();
