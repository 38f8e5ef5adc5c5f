#pragma once

// How the executable puts documents in their dark windows: the documents'
// window-controller factory and the canvas's view interface controller,
// rulers tracker and application answers. Called once at start-up, after
// the application object exists.

struct ZVViewCollaborators;

// Fills the canvas's collaborators that this folder provides.
void addDocumentWindowCollaborators(ZVViewCollaborators& collaborators);
// Documents make a ZVDrawWindowController for their window.
void installDocumentWindowFactory();
