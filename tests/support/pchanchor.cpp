// The test executables reuse the precompiled headers of the target this
// file belongs to; it compiles nothing of its own.
