#pragma once
// A grid header whose captions may span several columns ("Entrada" over the
// entry hour, minutes and time). Installed on a grid with install(); the grid
// keeps its own header texts for the columns outside every span.
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <vector>

namespace ui {

class SpanHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SpanHeader(QWidget* parent = nullptr);

    // Replaces the horizontal header of `view` with a SpanHeader and returns it.
    static SpanHeader* install(QTableView* view);

    // One caption over columns first..last; later spans over the same columns replace it.
    void setSpan(int first, int last, const QString& caption);
    // The caption shown over the column: its span's, or "" when the column has none.
    QString spanCaption(int col) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    // A column of a span asks its share of the span's caption, so that the
    // caption fits over the span's shown columns.
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    struct Span {
        int first;
        int last;
        QString caption;
    };
    std::vector<Span> spans_;
};

// A row of captions above a grid, each over a run of its columns and kept
// there as the columns are fitted, resized or scrolled ("L   M   M   J   V"
// over the five days of a week). A caption's words are spread one over each
// column of its run.
class ColumnCaptions : public QWidget {
    Q_OBJECT
public:
    ColumnCaptions(QTableView* grid, QWidget* parent);

    // The caption over columns first..last; returns its label.
    QLabel* addCaption(int first, int last, const QString& text);
    // Where word `i` of a spread label is drawn, in the label's coordinates.
    static QRect wordRect(const QLabel* label, int i);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void place();
    struct Caption {
        int first;
        int last;
        QLabel* label;
    };
    QPointer<QTableView> grid_;
    std::vector<Caption> captions_;
};

} // namespace ui
