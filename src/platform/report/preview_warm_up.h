#pragma once
// The first print preview of a run would otherwise do, once, what its later
// ones find done: load the print support and ask for the printers, make the
// report fonts at the printer's resolution and their glyphs at the screen's,
// decode the preview's icons, and take fresh memory from the system for the
// preview's window and page images (on a busy machine each fresh page of
// memory is slow to fault in). warmUpPreview() does all of that ahead, while
// the program waits for its user: it draws a sample page through the same
// preview, offscreen, and keeps the memory it used for the previews to come.
// Nothing is shown. Run it once, on the UI thread; it never throws.

namespace report {

void warmUpPreview();

} // namespace report
