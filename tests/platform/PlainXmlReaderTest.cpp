// The quick XML road against QXmlStreamReader: on the plain documents spreadsheet writers emit
// it gives the very same tokens; on everything beyond them it gives up, leaving the decision
// (and the error) to the full reader.

#include "support/XmlTokenTrail.h"

#include <gtest/gtest.h>

namespace {

// The two literals join into one start tag, which a case using it has to close with </worksheet>.
// The r prefix must be declared here because the worksheet case uses r:id, and an undeclared
// prefix makes the quick reader give up.
const QByteArray kRoot = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

// No expected tokens are written by hand: the full reader's trail of the same document is the
// reference, so a new case needs only a name and its bytes.
TEST(PlainXmlReader, PlainDocumentsGiveTheFullReadersTokens)
{
    // The long case has an attribute of 240,000 bytes (8 bytes repeated 30,000 times), a text of
    // 340,000 (17 bytes repeated 20,000 times) and 70,000 blanks, so single tokens run across
    // piece borders. The bytes EF BB BF stand both at the start of a document, as a byte order
    // mark, and inside a text, where they are characters.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"worksheet", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + kRoot
                          + R"(<sheetData><row r="1" spans="1:2"><c r="A1" t="s"><v>0</v></c><c r="B1" s="3"><v>12.5</v></c></row>)"
                            R"(<row r="3"><c r="A3" t="inlineStr"><is><t xml:space="preserve"> 发票 代码 </t></is></c></row></sheetData>)"
                            R"(<drawing r:id="rId7"/></worksheet>)"},
        {"shared strings", R"(<?xml version='1.0'?><sst count="2"><si><t>a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;</t></si>)"
                           R"(<si><r><t>x</t></r><r><t>y</t></r><rPh sb="0" eb="1"><t>ふ</t></rPh></si></sst>)"},
        {"character references", R"(<a b="&#65;&#x42;&#x1F600;">&#x9;&#10;tab&#13;&#x4E2D;</a>)"},
        {"white space in tags", "<a  b = 'x'\n c=\"y\" ><b/><c  /></a >\n"},
        {"byte order mark", "\xEF\xBB\xBF<a>x</a>"},
        {"empty root", "<a/>"},
        {"zero-width no-break spaces in text", "<a>x\xEF\xBB\xBFy\xEF\xBB\xBF</a>"},
        {"byte order mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a>x</a>"},
        {"text and attributes over many pieces", "<a b=\"" + QByteArray("值&amp;").repeated(30000) + "\">" + QByteArray("发票 &lt;x&gt;\n").repeated(20000)
                                                     + "<b/>" + QByteArray(70000, ' ') + "</a>"},
    };
    for (const auto& [what, document] : cases) {
        QStringList full;
        // Without the full reader's trail there is nothing to compare with, so a refusal here ends
        // the test.
        ASSERT_TRUE(testsupport::QtTrail(document, full)) << what;
        // However the bytes arrive: a character, a name or a reference may be cut between pieces.
        for (const qint64 pieceBytes : {qint64(1), qint64(2), qint64(3), qint64(5), platform::PlainXmlReader::kPieceBytes}) {
            QStringList plain;
            // In pieces of one byte "&amp;" arrives in five parts and a Chinese character in
            // three. The sizes 2, 3 and 5 move the cuts to other places in the same document.
            ASSERT_TRUE(testsupport::PlainTrail(document, plain, pieceBytes)) << what << ", pieces of " << pieceBytes;
            EXPECT_EQ(plain, full) << what << ", pieces of " << pieceBytes;
        }
    }
}

// Giving up is right both for lawful XML, such as a comment or a prefix declared below the root,
// and for broken XML, such as mismatched tags. The full reader is not asked here, so a row does
// not say which of the two it is.
TEST(PlainXmlReader, AnythingBeyondPlainXmlIsLeftToTheFullReader)
{
    // A carriage return and a tab in an attribute are lawful, but XML has a reader change them to
    // a line feed and a space, so passing the bytes on as they stand would give other tokens. In
    // the bad UTF-8 case C3 opens a two-byte character that 28 cannot continue.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"comment", "<a><!-- x --></a>"},
        {"CDATA", "<a><![CDATA[x]]></a>"},
        {"DOCTYPE and entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"processing instruction", "<a><?pi x?></a>"},
        {"carriage return", "<a>x\r\ny</a>"},
        {"tab in an attribute", "<a b=\"x\ty\"/>"},
        {"control character", QByteArray("<a>x\x01y</a>")},
        {"bad UTF-8", "<a>\xC3\x28</a>"},
        {"unknown entity", "<a>&nbsp;</a>"},
        {"bare ampersand", "<a>x & y</a>"},
        {"character reference to nothing", "<a>&#0;</a>"},
        {"]]> in text", "<a>x]]>y</a>"},
        {"mismatched tags", "<a><b></a></b>"},
        {"unclosed root", "<a><b></b>"},
        {"two roots", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"undeclared prefix", "<x:a/>"},
        {"prefix declared below the root", "<a><b xmlns:x=\"u\"><x:c/></b></a>"},
        {"duplicate attribute", "<a b=\"1\" b=\"2\"/>"},
        {"attributes without space", "<a b=\"1\"c=\"2\"/>"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"},
        {"version 1.1", "<?xml version=\"1.1\"?><a/>"},
        {"unquoted attribute", "<a b=1/>"},
        {"< in an attribute", "<a b=\"<\"/>"},
        {"empty document", ""},
    };
    for (const auto& [what, document] : cases) {
        // A refusal must not depend on where the bytes are cut: in pieces of one byte "]]>" is
        // spread over three, so no single piece shows it.
        for (const qint64 pieceBytes : {qint64(1), qint64(3), platform::PlainXmlReader::kPieceBytes}) {
            QStringList plain;
            // Only the result counts; what the list holds after a refusal is not checked.
            EXPECT_FALSE(testsupport::PlainTrail(document, plain, pieceBytes)) << what << ", pieces of " << pieceBytes;
        }
    }
}

// Namespace declarations that break the rules of Namespaces in XML: Qt's reader refuses each,
// so the quick road must not read them to their end.
TEST(PlainXmlReader, UnlawfulNamespaceDeclarationsAreLeftToTheFullReader)
{
    // In the first row xmlN- is an ordinary attribute that merely resembles xmlns, so the refusal
    // has to come from xmlns:r="". An empty value is unlawful for a prefix, though not for the
    // default namespace.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"prefix bound to no namespace", R"(<worksheet xmlN-="u" xmlns:r=""><sheetData/></worksheet>)"},
        {"prefix bound to no namespace, unused", R"(<a xmlns:r=''/>)"},
        {"xmlns declared as a prefix", R"(<a xmlns:xmlns="u"/>)"},
        {"xml bound elsewhere", R"(<a xmlns:xml="u"/>)"},
        {"prefix bound to the xml namespace", R"(<a xmlns:p="http://www.w3.org/XML/1998/namespace"/>)"},
        {"prefix bound to the xmlns namespace", R"(<a xmlns:p="http://www.w3.org/2000/xmlns/"/>)"},
        {"default bound to the xmlns namespace", R"(<a xmlns="http://www.w3.org/2000/xmlns/"/>)"},
    };
    for (const auto& [what, document] : cases) {
        QStringList full, plain;
        // Here the full reader is asked too, which shows that each row is really an error: if the
        // quick reader took it, a document the full reader refuses would get through.
        EXPECT_FALSE(testsupport::QtTrail(document, full)) << what;
        EXPECT_FALSE(testsupport::PlainTrail(document, plain)) << what;
    }
}

}  // namespace
