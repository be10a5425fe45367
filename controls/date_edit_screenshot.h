// The date edit as scripts/screenshots shows it: a small window with the
// edit and its opened calendar.
#pragma once

class QWidget;
class TnmqCustomConnection;

QWidget *dateEditScreenshot(TnmqCustomConnection *connection);
