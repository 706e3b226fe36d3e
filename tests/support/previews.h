#pragma once
// The documents a print sends to the preview, caught by the preview hook
// (never a dialog) for the lifetime of the capture.
#include "platform/report/render.h"
#include <functional>
#include <vector>

namespace testsupport {

// `during` runs inside the preview, while the report's queries are still open.
class PreviewCapture {
public:
    PreviewCapture()
    {
        previous_ = report::setPreviewHandler([this](const report::Document& d, report::Zoom z) {
            docs.push_back(d);
            zooms.push_back(z);
            if (during) during();
        });
    }
    ~PreviewCapture() { report::setPreviewHandler(previous_); }
    PreviewCapture(const PreviewCapture&) = delete;
    PreviewCapture& operator=(const PreviewCapture&) = delete;

    std::vector<report::Document> docs;
    std::vector<report::Zoom> zooms;
    std::function<void()> during;

private:
    report::PreviewHandler previous_;
};

} // namespace testsupport
