// Keeps the support library non-empty in every build.
