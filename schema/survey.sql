-- Survey database ("encuestaorvanta") of the parents programme.
-- Its tables come with the parents programme screens.
DO 0;
