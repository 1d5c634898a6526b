#pragma once

#include <functional>

class QAbstractButton;
class QDialog;
class QMessageBox;
class QObject;

// Boxes and dialogs during a game open without an event loop of their own
// (show(), never exec()): the caller returns at once, the console's timers and
// the LAN go on in the application's one loop, and the flow continues in
// `then` once the box is closed.

// Shows dialog application-modal (no other window of the console takes input
// meanwhile, as exec() had it) and returns. When it closes, then (if given)
// gets its result (QDialog::DialogCode or done()'s value); then is dropped if
// context is destroyed first. The dialog deletes itself afterwards.
void openModal(QDialog* dialog, QObject* context, std::function<void(int result)> then = {});

// The same for a message box; then gets the button clicked, null when it was
// closed without one.
void openBox(QMessageBox* box, QObject* context, std::function<void(QAbstractButton*)> then = {});
