#pragma once

#include <QString>

// Where a game started from the desktop menu plays (--in-documents): the
// folder "Buzzpanel" in the user's documents, or in the home folder when the
// system names no documents folder. The score log lands there, never in "/"
// or the install folder a menu may start the program in.
QString documentsPlayFolder();

// Makes documentsPlayFolder() when it is missing and makes it the working
// directory. On failure returns false, leaves the working directory as it was
// and puts the quiz master's message, naming the folder, into *error.
bool enterDocumentsPlayFolder(QString* error);
