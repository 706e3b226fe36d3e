#pragma once
// Grids that fit their texts: each column as wide as its title and cells, one
// column taking what is left, so every column shows and the grid grows with its form.
class QTableView;

namespace ui {

// Sizes every column to its content; `stretch` (a text column, -1 for none)
// takes the remaining width. Hidden columns stay hidden.
void fitColumns(QTableView& grid, int stretch);

// Whether every visible column lies wholly inside the grid's viewport.
bool showsAllColumns(const QTableView& grid);

class Grid;

// `other` (a data grid under the heading grid `lead`, or a grid under the
// same headings) takes lead's column widths: they are fitted once, over the
// texts of both, and stand at the same places.
void shareColumns(Grid& lead, Grid& other);

// A column of check boxes: every data row of it shows a box.
void setCheckColumn(QTableView& grid, int col);

} // namespace ui

class QLineEdit;
class QRect;
class QWidget;

namespace ui {

// A read-only box shows the start of its text, as a user reads it, and the
// whole text as its tooltip while the box is narrower than it. Fitting runs it
// on every change; a form that fills its boxes with their signals blocked
// calls it after.
void showStart(QLineEdit* box);

// Where a read-only box or a list too narrow for its text draws "…" at the
// end of the start it shows (an empty rectangle while its text fits): boxes
// and lists mark a cut text as the grids' cells do. The fitting marks every
// read-only box and list of our forms; the application's style marks the
// lists that cannot be typed in.
QRect cutMark(const QWidget* box);

// The form set-up's rule for texts, run when a form or a panel of it shows:
// lists as wide as their longest item (and kept so as items change), labels,
// buttons and read-only boxes as wide as their text, so a laid-out window
// opens at a size that shows every field whole; but never wider or taller than
// its screen's available area: the widest texts then give up room and show
// whole as their tooltips, and grids and memos scroll. A box the user types
// in shows the start of each text the program puts in it while the user is
// elsewhere (a record loaded), until the user works in it.
void fitTexts(QWidget* root);

// Our forms only: Qt's own dialogs (message boxes, file and print dialogs)
// are left as Qt lays them out.
bool ownForm(const QWidget* w);

// A window's caption as a window manager draws it: the application's font in
// bold, at least 10 pt, beside kTitleBarAllowance pixels for the window's
// icon, its three buttons and their margins (Windows draws these in about
// 170 px). Our forms open at least this wide.
inline constexpr int kTitleBarAllowance = 180;
int captionWidth(const QWidget* window);

// Called by the application for every widget shown.
void fitTextsAfterShow(QWidget* shown);

// Called by the application when a list, box or label of a shown form took
// another size: its tooltip shows its whole text while it is narrower than it.
void fitTextsOnResize(QWidget* w);

// Called by the application when a panel of a shown form lays itself out again
// (a label took a longer text): its labels keep room for their texts.
void fitTextsOnLayout(QWidget* panel);

} // namespace ui
