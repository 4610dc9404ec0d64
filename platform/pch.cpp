// The precompiled headers of every library are built with this file.
