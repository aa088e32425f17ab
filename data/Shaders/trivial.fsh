#version 120
// Plain colour.
void main() { gl_FragColor = gl_Color; }
