# What differs from one deployment to the next. Set any of these with -D; the code reads them from
# the generated "service/deployment.h". A host is a bare name, without scheme or path.

set(VELMORA_INGEST_HOST_PROD ingest.velmora.example
  CACHE STRING "Host of the event-ingest service")
set(VELMORA_INGEST_HOST_STAGE ingest-stage.velmora.example
  CACHE STRING "Host of the event-ingest service, staging")
set(VELMORA_IDENTITY_HOST_PROD identity.velmora.example
  CACHE STRING "Host of the profile service")
set(VELMORA_IDENTITY_HOST_STAGE identity-stage.velmora.example
  CACHE STRING "Host of the profile service, staging")
set(VELMORA_PERMISSION_HOST_PROD permission.velmora.example
  CACHE STRING "Host of the tracking-flag service")
set(VELMORA_PERMISSION_HOST_STAGE permission-stage.velmora.example
  CACHE STRING "Host of the tracking-flag service, staging")
set(VELMORA_CONTENT_HOST content.velmora.example
  CACHE STRING "Content-delivery host")
set(VELMORA_MAIL_DOMAIN velmora.example
  CACHE STRING "The one mail domain whose type3 accounts are tracked by default")
set(VELMORA_PASSPHRASE lintel
  CACHE STRING "Pass phrase of the event files; events stored under another one cannot be read")
