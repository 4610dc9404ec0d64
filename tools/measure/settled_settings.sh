# Sourced by the measuring scripts. settled_settings FILE [SWIPED] writes the settings of a user
# past onboarding, what's new and the star prompt, so no launch window shows during a measurement;
# SWIPED (true or false, default true) says whether the panel's swipe hint was already used.
settled_settings() {
  cat >"$1" <<JSON
{"domain": "app.brightwell", "values": {
  "hasOnboarded": {"kind": "boolean", "value": true},
  "showWhatsNew": {"kind": "boolean", "value": false},
  "starPromptRound": {"kind": "integer", "value": "2"},
  "hasSwipedTabs": {"kind": "boolean", "value": ${2:-true}}}}
JSON
}
