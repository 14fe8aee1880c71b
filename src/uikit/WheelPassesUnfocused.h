#pragma once
// A drop-down or a number/date box turns its value with the wheel only while it has the keyboard.
// Otherwise the wheel goes on to what lies under it (a form or list that scrolls), so a filter or
// a field the pointer merely rests on keeps its value while the user scrolls, on every page and
// in every dialog alike. Such boxes take the keyboard by click or Tab only, never by the wheel.

class QWidget;

namespace uikit {

// Installs the rule for every drop-down and number/date box of the application, those made later
// included. Call once after the QApplication exists; a second call changes nothing.
void PassWheelUnlessFocusedEverywhere();

// The same rule for one field, for a field of a program that has not installed it everywhere.
// The filter doing it is owned by the field; a second call changes nothing.
void PassWheelUnlessFocused(QWidget& field);

}  // namespace uikit
