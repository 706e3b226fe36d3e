#include "platform/report/header.h"

// Resources of a static library are registered only when something asks for them.
static void initReportResources() { Q_INIT_RESOURCE(report); }

namespace report {
namespace {

QImage resourceImage(const QString& path)
{
    static const bool once = (initReportResources(), true);
    (void)once;
    return QImage(path);
}

// Screen pixels of the original pictures at 96 per inch, in millimetres.
constexpr double kPxMm = 25.4 / 96.0;

// A label and its value as one line; a blank between them only when both are
// there, so that a label-less date or an empty cycle prints no stray blank.
QString labelled(const QString& label, const QString& value)
{
    if (label.isEmpty()) return value;
    if (value.isEmpty()) return label;
    return label + u' ' + value;
}

} // namespace

QImage leftLogo()
{
    static const QImage img = resourceImage(QStringLiteral(":/report/logo_left.png"));
    return img;
}

QImage rightLogo()
{
    static const QImage img = resourceImage(QStringLiteral(":/report/logo_right.png"));
    return img;
}

void setCommonHeader(Layout& layout, const CommonHeader& h)
{
    Band b;
    const double w = layout.page.bodyWidth();
    const double lw = 104 * kPxMm, lh = 68 * kPxMm;
    const double rw = 96 * kPxMm, rh = 46 * kPxMm;
    const Font serif18 = font(QStringLiteral("Times New Roman"), 18, true);
    const Font serif14 = font(QStringLiteral("Times New Roman"), 14, true);
    const Font serif10 = font(QStringLiteral("Times New Roman"), 10, true);
    const double mid = lw + 2, midW = w - lw - rw - 4;

    b.image(QStringLiteral("leftLogo"), QRectF(0, 0, lw, lh), h.leftLogo);
    b.image(QStringLiteral("rightLogo"), QRectF(w - rw, 0, rw, rh), h.rightLogo);
    const QString top = h.style == CommonHeader::Style::School ? h.schoolName : h.groupName;
    // The school's name keeps every letter, on further lines when it must.
    b.text(QStringLiteral("groupName"), QRectF(mid, 0, midW, 8), top, serif18, Qt::AlignHCenter).setWrap();
    b.text(QStringLiteral("title"), QRectF(mid, 8.5, midW, 6.5), h.title, serif14, Qt::AlignHCenter);
    double y = lh + 1;
    if (h.style == CommonHeader::Style::Group) {
        b.text(QStringLiteral("school"), QRectF(0, y, w * 0.65, 4.5), labelled(h.schoolLabel, h.schoolName), serif10)
            .setWrap();
        b.text(QStringLiteral("date"), QRectF(w * 0.65, y, w * 0.35, 4.5), labelled(h.dateLabel, h.dateText), serif10,
               Qt::AlignRight);
        y += 4.8;
        // The cycle's line, which a report may give another text (a student's
        // name), keeps every letter too.
        b.text(QStringLiteral("cycle"), QRectF(0, y, w * 0.65, 4.5), labelled(h.cycleLabel, h.cycle), serif10)
            .setWrap();
    } else {
        b.text(QStringLiteral("cycle"), QRectF(0, y, w * 0.65, 4.5), labelled(h.cycleLabel, h.cycle), serif10)
            .setWrap();
        b.text(QStringLiteral("date"), QRectF(w * 0.65, y, w * 0.35, 4.5), labelled(h.dateLabel, h.dateText), serif10,
               Qt::AlignRight);
    }
    y += 5.5;
    b.line(QStringLiteral("rule"), QPointF(0, y), QPointF(w, y), 0.6);
    y += 1.2;
    for (size_t i = 0; i < h.columns.size(); ++i) {
        const Column& c = h.columns[i];
        b.text(QStringLiteral("heading%1").arg(i), QRectF(c.x, y, c.width, 4.5), c.heading, h.headingFont, c.align);
    }
    if (!h.columns.empty()) y += 5;
    b.height = y;
    b.beforePrint = std::move(layout.pageHeader.beforePrint);
    layout.pageHeader = std::move(b);
}

void setPageNumberFooter(Layout& layout, const QString& label)
{
    Band b;
    const double w = layout.page.bodyWidth();
    b.height = 6;
    b.pageNumber(QStringLiteral("page"), QRectF(w - 50, 1, 50, 4.5), label + u' ', font(QStringLiteral("Arial"), 9),
                 Qt::AlignRight);
    b.beforePrint = std::move(layout.pageFooter.beforePrint);
    layout.pageFooter = std::move(b);
}

} // namespace report
