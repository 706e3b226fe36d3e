#pragma once
// ui::showModal is the only way one form shows another. Tests install a handler
// that acts on the shown form (fills a field, picks a row, presses a button)
// and returns its result instead of blocking in exec().
#include <QDialog>
#include <functional>

namespace ui {

int showModal(QDialog& form);

using ModalHandler = std::function<int(QDialog&)>;
ModalHandler setModalHandler(ModalHandler h); // returns the previous one; empty restores exec()

} // namespace ui
