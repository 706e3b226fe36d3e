#pragma once
// Tab order by position: the fields of a form are visited as they read on the
// screen, panel by panel, each panel row by row (or column by column where the
// form says so), buttons after the fields of their panel. Search
// buttons ("...") come after the other fields of their panel, so that Tab from
// a name never lands on one and a typed space never opens a search.
class QWidget;

namespace ui {

// Reorders the Tab chain of a window from the places its widgets have now.
// The pages of a tab or stacked widget follow one another; each page is
// ordered by the places it had when it was last shown.
void orderTabsByPosition(QWidget* window);

// The panel reads by columns: each column top to bottom before the next (a
// column of fields beside a group box), instead of row by row.
void tabByColumns(QWidget* panel);

// A field a person types or picks a value in: an edit, a number or date box,
// a list to choose from; not read-only.
bool isEditableField(const QWidget* w);

// A button that opens a search: its text is "...".
bool isSearchButton(const QWidget* w);

// Called by the application for every widget shown: the form's window is
// reordered once the event loop turns, when its layout has placed the page
// just shown. Windows of Qt's own dialogs, pop-ups and menus are left alone.
void tabOrderAfterShow(QWidget* shown);

} // namespace ui
