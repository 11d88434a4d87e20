#pragma once
// A form page in a window of its own, for a page asked for while a dialog
// runs modally: the main window's viewer would stay behind that dialog.
class Identifikator;
class QDialog;
class QString;
class QWidget;

// Shows the page in front of owner, titled title, with "Schließen"; the
// window deletes itself when closed. Answers it.
QDialog* kxShowFormPageInFrontOf(QWidget* owner, const Identifikator& page, int viewerType, const QString& title);
