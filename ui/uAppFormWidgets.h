#pragma once
// The editors, buttons and lists a window's class holds pointers to, declared once for every window header;
// the window's own source includes the full classes it builds.

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TAppDateRangeFilter;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TGridTableView;
class TNumberEdit;
