#pragma once
// A date box or a choice list inside a form that scrolls: the wheel turns its value only while it
// has the keyboard. Otherwise the wheel goes on to the form, which scrolls, so a field that slides
// under the pointer while the user scrolls keeps its value.

class QWidget;

namespace uikit {

// Makes `field` leave unfocused wheel turns to its parents and take the keyboard by click or Tab
// only (not by the wheel). The filter doing it is owned by the field; a second call changes nothing.
void PassWheelUnlessFocused(QWidget& field);

}  // namespace uikit
