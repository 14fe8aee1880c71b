#pragma once
// What the page helper process (talvorium-pdf-pages) may read besides the documents it is
// handed: fonts, fontconfig's settings and caches (the system's and the user's, where the
// environment the helper is given puts them, and every folder and file the settings name, a
// user's own font folder anywhere included), Poppler's data (CJK maps), the libraries and Qt
// plugins it loads as it goes, the processor count and its own /proc entry. Nothing of the user's
// documents, nothing of the program's.
//
// Worked out once per program run, here: finding what fontconfig's settings name means parsing
// every one of its settings files, which cost each helper's start about a third of it, while the
// program has them parsed already (Qt's fonts come through fontconfig). Every
// helper is handed the list on its command line (PdfPageChild) and its sandbox reads beneath these
// places alone (app/HelperProcessStart.h). The helper's environment holds the same home, XDG and
// fontconfig variables as the program's (platform::HelperProcess::HelperEnvironment), so its
// fontconfig reads the settings read here.

#include <QByteArray>
#include <QList>

class PageHelperReads {
public:
    // The places, each an absolute path, none of them a place another one already holds (a
    // folder's files, or the same folder by another name: the sandbox holds a place by what its
    // path leads to). A place missing now is kept: it may be there when a helper starts.
    static const QList<QByteArray>& Places();

    // Leaves out of places those another one holds, in their order otherwise.
    static QList<QByteArray> WithoutHeld(const QList<QByteArray>& places);
};
