#pragma once
// Where the file dialogs start. Started from a desktop menu, the working
// folder is often one the user may not write to, so a first save there
// would fail.

#include <QString>
#include <functional>

namespace tonarik {

struct DialogStartPlaces {
  QString workingFolder;
  QString documentsFolder;
  QString homeFolder;
  QString programFolder;
};

// The working folder of the moment, the user's documents folder, home and
// the folder that holds the program.
DialogStartPlaces SystemDialogStartPlaces();

// Whether the user may make files in `folder` (which must exist).
bool IsWritableFolder(const QString& folder);

// What a file dialog proposes. A path that names a folder, one the user
// confirmed last, is proposed as it is. A bare file name (or nothing, for a
// dialog that proposes a folder) goes into the working folder when the user
// may write there, as the bare name, which the dialog resolves against the
// working folder; otherwise into the documents folder, and failing that into
// the home folder. The program's own folder is never proposed: started from
// there (a build's bin/, the folder of a copy that holds its help file), a
// user's files would be mixed with the program's.
QString DialogStartPath(const QString& remembered, const DialogStartPlaces& places,
                        const std::function<bool(const QString& folder)>& mayWrite);
QString DialogStartPath(const QString& remembered);

// The folder of DialogStartPath(remembered), where an open dialog starts so
// that it opens where the save dialog would.
QString DialogStartFolder(const QString& remembered);

}  // namespace tonarik
