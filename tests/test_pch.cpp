// The test binaries' precompiled headers are built with this file.
