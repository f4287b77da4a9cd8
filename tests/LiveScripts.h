#pragma once

// Responses of the TDS test peer for test_live, as JSON text.
extern const char* const kRowsScript;
extern const char* const kErrorScript;
extern const char* const kPropertiesScript;
