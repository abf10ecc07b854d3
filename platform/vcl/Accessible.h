#pragma once
// Internal to the control library: what a screen reader sees of a control whose widget's own
// description does not fit it (a list drawn by the control, the picture view, a panel, a
// splitter): the role the control asks for, and its name and description asked of the
// control each time, so that they follow what it shows.

namespace vcl::bridge {

// Makes the toolkit ask the controls for their role, name and description; once, at start.
void InstallAccessibleControls();

}  // namespace vcl::bridge
