#pragma once

// Makes the encoders' configuration dialogs the ones ShowFilterPropertyPage shows. The program
// calls it once at start-up, after the application object exists.
void RegisterEncoderDialogs();
