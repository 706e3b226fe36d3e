#pragma once
// Drawing a laid-out Document: to any painter, to a printer, to a PDF file, or
// into the print preview. Nothing here reads data or runs layout callbacks,
// but the preview of a LayoutRun, which lays the rest out while it shows.
#include "platform/report/document.h"
#include <QString>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

class LayoutRun;

// How the preview opens: fitted to the page width, or at a percentage.
struct Zoom {
    int percent = 0; // 0: fit the page width
    static constexpr Zoom pageWidth() { return Zoom{0}; }
    static constexpr Zoom percentOf(int p) { return Zoom{p}; }
    bool fitsWidth() const { return percent <= 0; }
    bool operator==(const Zoom&) const = default;
};

// Draws one page with the painter's device as paper: (0,0) is the paper's
// top-left corner, scaled by the device's resolution.
void paintPage(QPainter& painter, const Document& doc, int pageIndex);

// Prints every page on an open or new job of the printer (full-page mode).
// A print to a PDF file writes it as writePdf does. Throws report::Error when
// the printer cannot be started or the file cannot be written.
void print(const Document& doc, QPrinter& printer);

// Writes the document as a PDF file; throws report::Error when it cannot.
void writePdf(const Document& doc, const QString& path);

// Shows the document in the print preview, maximised, at the zoom given, and
// returns when the preview is closed. The dialog goes through ui::showModal,
// so a test's modal handler also keeps it from blocking; a preview handler,
// when one is set, receives the document instead and no dialog is made.
// Printing from the preview (its print button, to a printer or to a PDF
// file, through the print dialog) leaves it open on the page it shows.
void preview(const Document& doc, Zoom zoom = Zoom::pageWidth(), QWidget* parent = nullptr);

// The preview of a report still to be laid out: it opens as soon as the first
// page is ready and the run lays out the rest from the event loop while the
// user looks, the preview growing as pages are ready (page counts show their
// prefix until the last page is laid out). Printing from it prints the whole
// document, laid out to its end first. What the run throws closes the preview
// and leaves this call. A preview handler receives the whole document.
void preview(LayoutRun& run, Zoom zoom = Zoom::pageWidth(), QWidget* parent = nullptr);

using PreviewHandler = std::function<void(const Document&, Zoom)>;
PreviewHandler setPreviewHandler(PreviewHandler h); // returns the previous one; empty restores the dialog

// The name a print job of the title is given, which the print dialog proposes
// as the PDF file's name: the title with every character a file name cannot
// hold on the workstations' systems (\ / : * ? " < > | and control
// characters) replaced by "-", and no blank or dot at its end. The printed
// title itself is left as it is.
QString documentFileName(const QString& title);

} // namespace report
