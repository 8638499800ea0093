#pragma once
// The export of VelmoraAdmin: the modal administration sheet "Velmora Admin"
// with the Application, Access, Networks and Import / Export pages. The
// sheet reads the administrator's lists when it starts and stores them when
// it is closed with OK; Cancel leaves the database as it was (but for an
// import or export done meanwhile, which store at once).
//
// Runs on the caller's thread, which needs a message queue (any UI thread).

// IDOK (1) or IDCANCEL (2); IDCANCEL also when the sheet could not be made.
extern "C" int DoCorporateAdminModal();
