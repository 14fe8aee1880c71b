// A valid picture that the memory is too short to read is named for the memory, as the capture
// and the viewer name a picture they could not read: its check, which maps the file, called it
// "无法打开" as if the file could not be opened at all.

#include "imaging/DocumentFileCheck.h"
#include "support/HeldAddressSpace.h"
#include "support/SanitizedBuild.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(PictureMemory, AValidPictureTheMemoryIsTooShortForIsNamedForTheMemory)
{
#ifdef TALVORIUM_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit leaves";
#endif
    // A photo with detail everywhere, so that its data take megabytes.
    QImage photo(2400, 1800, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(int(seed >> 24), (x + y) & 0xFF, int(seed >> 16) & 0xFF);
        }
    }
    const QString path = testsupport::FreshFolder(QStringLiteral("picture-memory")) + QStringLiteral("/photo.jpg");
    ASSERT_TRUE(photo.save(path, "JPEG", 100));
    photo = QImage();
    constexpr rlim_t kRoom = rlim_t(1) << 20;
    ASSERT_GT(QFileInfo(path).size(), qint64(4 * kRoom));
    EXPECT_EQ(DocumentFileCheck::JudgePicture(path), DocumentFileCheck::Verdict::Opens);

    QString told;
    DocumentFileCheck::Verdict judged = DocumentFileCheck::Verdict::Opens;
    {
        const testsupport::HeldAddressSpace held(kRoom);
        ASSERT_TRUE(held.Held());
        judged = DocumentFileCheck::JudgePicture(path);
        told = DocumentFileCheck::NotScaledText(path, true);
    }
    EXPECT_EQ(judged, DocumentFileCheck::Verdict::NoMemory);
    EXPECT_EQ(told, QStringLiteral("内存不足"));
}

}  // namespace
