// Esc with a drop-down list or a menu open closes only that list or menu. Without this a
// window's own Esc shortcut (a dialog's cancel) takes the key first, since shortcuts are
// tried before the popup sees it, and the whole window closes.
#pragma once

namespace PopupEscape {

// Installs the application-wide guard; later calls do nothing. Windows that bind Esc to
// a shortcut call it when they are built.
void install();

} // namespace PopupEscape
