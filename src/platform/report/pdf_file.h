#pragma once
// The report's own PDF output: texts in the report's TrueType fonts (embedded,
// subset, by glyph with a Unicode map so that readers extract the text),
// lines, boxes, fills and images, placed as Qt's painter places them. Qt's PDF
// engine spends seconds per thousand pages on its buffers; this writes the
// same pages directly.
#include "platform/report/document.h"
#include <QString>

namespace report::pdf {

// Writes the document to path. Returns false, having written nothing that
// counts, when a font of the document cannot be embedded this way (not a
// TrueType outline font, a face Qt would synthesise, a character the face
// lacks): the caller then draws through Qt. Throws report::Error when the file
// cannot be written.
bool write(const Document& doc, const QString& path);

} // namespace report::pdf
