// JavaScript the browser build links. SDL's audio code calls emscripten's
// autoResumeAudioContext and dynCall, which nothing else pulls in: declared here as
// dependencies of a function the launcher keeps, they are linked.
mergeInto(LibraryManager.library, {
  mirelock_web_audio_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  mirelock_web_audio_deps: function () {},
});
