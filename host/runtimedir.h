// A private runtime folder for sessions that have none (cron jobs, ssh, service
// accounts), so Qt neither warns about it nor picks a shared folder.
#pragma once

// Sets XDG_RUNTIME_DIR to a folder only this user can enter when it is not set; does
// nothing when it is set or no safe folder can be had.
void ensurePrivateRuntimeDir();
