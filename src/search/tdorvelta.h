// Placeholder until built.
#pragma once
