// DefaultConnection: the process-wide reference to the application's
// in-process connection. Setting it also makes the SQL text routines
// resolve dialect markers for its dialect (and the database version in
// GloDBVersionMain at the time of each call), and the macro language expand
// for that dialect.
#pragma once

class TnmqCustomConnection;

// nullptr until set, and again after the connection was destroyed.
TnmqCustomConnection *DefaultConnection();
// Sets the reference; nullptr clears it and the text routines then leave
// markers alone. Not owned.
void SetDefaultConnection(TnmqCustomConnection *connection);
