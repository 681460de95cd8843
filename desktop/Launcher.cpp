// Placeholder until the launcher lands (keeps the library non-empty).
namespace desktop { int launcherPlaceholder = 0; }
