#pragma once

#include <QString>
#include <QStringList>

// Where the console looks for a cue, in order: the working directory (an
// empty entry: as it is at each cue), then "sounds" beside a program in
// programDir (a build, or the Windows package), then the installed data
// folder's "sounds" relative to programDir (/usr/bin ->
// /usr/share/buzzpanel/sounds; under any other root the same way).
QStringList soundSearchDirs(const QString& programDir);
