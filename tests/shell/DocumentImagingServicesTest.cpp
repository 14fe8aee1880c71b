/*
 * Checks three services of the document object against real files and widgets: telling files from
 * folders, finding a view by its class, and counting the pages of a PDF. Each test builds its own
 * document over fake shell services.
 */
#include "FakeShellServices.h"

#include "shell/CParvaneSysAgentDoc.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(DocumentImagingServices, FileExistsOnlyForFiles)
{
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    const QString folder = testsupport::FreshFolder("doc-files");
    QFile file(folder + "/present.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(document.FileExists(folder + "/present.txt"));
    // The folder does exist on disk, so this tells a check for files from a check for mere
    // existence.
    EXPECT_FALSE(document.FileExists(folder));
    EXPECT_FALSE(document.FileExists(folder + "/absent.txt"));
    EXPECT_FALSE(document.FileExists(QString()));
}

TEST(DocumentImagingServices, GetViewFindsTheFirstViewOfAClassOrItsBase)
{
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    EXPECT_EQ(document.GetView(QWidget::staticMetaObject), nullptr);

    auto plain = std::make_unique<QWidget>();
    auto firstLabel = std::make_unique<QLabel>();
    auto secondLabel = std::make_unique<QLabel>();
    document.AddView(plain.get());
    document.AddView(firstLabel.get());
    document.AddView(secondLabel.get());
    EXPECT_EQ(document.GetView(QLabel::staticMetaObject), firstLabel.get());
    // QLabel derives from QFrame and a plain QWidget does not, so the first view is passed over.
    EXPECT_EQ(document.GetView<QFrame>(), firstLabel.get()) << "a base class finds the derived view";
    EXPECT_EQ(document.GetView(QWidget::staticMetaObject), plain.get());

    // Nobody tells the document: the destruction of the widget alone must take it out of the
    // search.
    firstLabel.reset();
    EXPECT_EQ(document.GetView<QLabel>(), secondLabel.get()) << "destroyed views drop out";
}

TEST(DocumentImagingServices, PdfPageCountIsWrittenOnlyWhenReadToTheEnd)
{
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    const QString folder = testsupport::FreshFolder("doc-pdf");
    QFile text(folder + "/text.pdf");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no pdf");
    text.close();
    // Starts away from 0, so the 0 expected below can only come from the call.
    int count = 5;
    EXPECT_EQ(document.PdfPageToImage(folder + "/text.pdf", folder + "/out.jpg", &count, 1), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(document.PdfPageToImage(folder + "/text.pdf", folder + "/out.jpg", nullptr, 1), 1);
}
