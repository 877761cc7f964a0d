// The audit-step info page, built without a view: the embedded libraries in their loading order
// and at their versions, the page's parts in order, and script texts that would end their
// element early.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/audit_info_page.h"
#include "ui/strelby_web_container.h"
#include "ui/web_view_module.h"

namespace dral {
namespace {

struct LibraryRow {
    const char* resource;
    const char* marker;  // a text only this library's file holds (its version where it names it)
};

// In the order the page loads them.
const LibraryRow kLibraries[] = {
    {"QRB_JQUERY_JS", "jQuery v3.6.3"},
    {"QRB_POPPER_JS", "@popperjs/core v2.11.6"},
    {"QRB_BOOTSTRAP_JS", "Bootstrap v5.2.3"},
    {"QRB_BLUEBIRD_JS", "bluebird build version 3.7.2"},
    {"QRB_CHART_JS", "Chart.js v4.2.0"},
    {"QRB_SIGNATURE_PAD_JS", "Signature Pad v4.1.4"},
    {"QRB_HTML_2_PDF_JS", "html2pdf.js v0.9.2"},
};

TEST(AuditInfoPageTest, ContainerGivesTheStyleSheetAndTheSevenLibrariesInOrder) {
    TStrelbyWebContainer container;
    container.SetHTML(QStringLiteral("<p>Größe</p>"));
    EXPECT_EQ(container.GetBody(), QStringLiteral("<p>Größe</p>"));
    EXPECT_EQ(container.HTML(), container.GetBody());

    const QString css = container.GetCustomCSS();
    EXPECT_TRUE(css.startsWith(QStringLiteral("@charset \"UTF-8\";/*!\n * Bootstrap  v5.2.3")))
        << css.left(60).toStdString();
    EXPECT_TRUE(css.endsWith(QStringLiteral("\r"))) << "one carriage return after the style sheet";
    EXPECT_FALSE(css.endsWith(QStringLiteral("\r\r")));

    QStringList links{QStringLiteral("the base's own")};
    container.LoadLinks(links);
    ASSERT_EQ(links.size(), 1 + std::size(kLibraries));
    EXPECT_EQ(links[0], QStringLiteral("the base's own"));
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        SCOPED_TRACE(kLibraries[i].resource);
        EXPECT_TRUE(links[i + 1].contains(QLatin1String(kLibraries[i].marker)));
        EXPECT_EQ(links[i + 1], ReadWebResource(QLatin1String(kLibraries[i].resource)));
    }
    // html2pdf.js wants jsPDF and html2canvas defined before it.
    const QString& html2pdf = links.back();
    const qsizetype jspdf = html2pdf.indexOf(QStringLiteral("jsPDF - PDF Document creation"));
    const qsizetype canvas = html2pdf.indexOf(QStringLiteral("html2canvas 1."));
    const qsizetype own = html2pdf.indexOf(QStringLiteral("html2pdf.js v0.9.2"));
    EXPECT_TRUE(jspdf >= 0 && jspdf < canvas && canvas < own) << jspdf << " " << canvas << " " << own;

    // The page holds the parts in order, the texts unchanged (none holds "</script").
    const QString page = ComposeWebPage(container.GetBody(), css, links.mid(1));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>") + css +
                                QStringLiteral("</style><script>")));
    qsizetype at = 0;
    for (const QString& text : links.mid(1)) {
        const qsizetype found = page.indexOf(QStringLiteral("<script>") + text + QStringLiteral("</script>"), at);
        ASSERT_GE(found, at);
        at = found + text.size();
    }
    EXPECT_TRUE(page.endsWith(QStringLiteral("</script></head><body><p>Größe</p></body></html>")));
    EXPECT_FALSE(WebEngineLoaded()) << "building a page needs no engine";
}

TEST(AuditInfoPageTest, ScriptEndTagsInsideALibraryAreEscaped) {
    EXPECT_EQ(EscapeInlineScript(QStringLiteral("a='</script>';b='</SCRIPT';c='</scrip';d='<\\/script'")),
              QStringLiteral("a='<\\/script>';b='<\\/SCRIPT';c='</scrip';d='<\\/script'"));
    const QString page = ComposeWebPage(QStringLiteral("<script>x()</script>"), QString(),
                                        {QStringLiteral("s='</script>'"), QStringLiteral("t=1")});
    EXPECT_EQ(page, QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style></style>"
                                   "<script>s='<\\/script>'</script><script>t=1</script></head>"
                                   "<body><script>x()</script></body></html>"))
        << "the body is left unchanged";
}

TEST(AuditInfoPageTest, AMissingResourceIsAnError) {
    EXPECT_THROW(ReadWebResource(QStringLiteral("QRB_NO_SUCH")), std::runtime_error);
}

}  // namespace
}  // namespace dral
