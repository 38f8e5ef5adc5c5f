#pragma once

// How a document's save panel and its alert reach the application object:
// the panel's sheet ends with its code, the application tells the document
// when it ended, and the file-name check's alert is the application-modal one.

struct ZVDocumentSheets;
class ZVApplication;

// Fills the save calls of `sheets` with the application's.
void addDocumentSavingSheets(ZVDocumentSheets& sheets, ZVApplication& application);
