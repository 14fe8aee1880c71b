#pragma once
// What the user is told while the files picked for upload are read before they are sent (the
// invoices' capture and the attachments alike): which file is read, how many pages of a document
// were checked of all its pages, and how far the whole pick has come, as a position out of
// Steps(). A document's check may take its page helper's whole budget, a single page of it too:
// the words name the file from the start, and its opening already moves the bar.
//
// Called on the worker that reads the files; show runs there as well.

#include "imaging/DocumentFileCheck.h"

#include <QString>

#include <functional>

class PickedFilesProgress {
public:
    // Steps of the bar for each picked file: a document's pages move the bar through its share.
    static constexpr int kStepsPerFile = 1000;

    using Show = std::function<void(int position, const QString& words)>;
    PickedFilesProgress(int fileCount, Show show);

    int Steps() const { return m_fileCount * kStepsPerFile; }
    // The file at index (counted from 0) is read now: a document is checked, a picture prepared.
    void Reading(int index, const QString& name, bool document) const;
    // What a document's check reports of its pages, for the file at index.
    DocumentFileCheck::PageProgress Pages(int index, const QString& name) const;
    // filesDone files of the pick are through.
    void Done(int filesDone) const;

private:
    int m_fileCount;
    Show m_show;
};
