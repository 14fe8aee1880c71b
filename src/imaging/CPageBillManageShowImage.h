#pragma once
// The scanned-image page of the invoice detail and review dialogs.

#include "imaging/CImageViewerPage.h"

class CPageBillManageShowImage : public CImageViewerPage {
    Q_OBJECT
public:
    explicit CPageBillManageShowImage(QWidget* parent = nullptr);

    // Loads the file with zoom 1.0 at offset (0, 0) and turns it by angle (90 left, 180 half,
    // 270 right). An empty path does nothing. Hosts call FitToWindow after loading. A file that
    // cannot be decoded shows, unturned, the words that it cannot be shown, naming it by
    // shownName (else by the file's name); false in that case.
    bool SetImage(const QString& path, int angle, const QString& shownName = {});
    QString GetPath() const { return m_strPath; }

private:
    QString m_strPath;
};
